#pragma once

#include "ui/u_BaseForm.h"

#include <QPointer>
#include <memory>

class Database;
class DesignCanvas;
class PropertyEditor;
class QAction;
class QMainWindow;
class QMenu;
class QMenuBar;
class QTabBar;
class QTabWidget;
class QToolBar;
class QTreeWidget;
class ReportDesignDocument;
class ReportElement;
class ReportPreview;
class ReportRunner;

// The report designer: the template's pages, bands and objects on the design tab, its pages
// built on the preview tab, a main menu driving every command, and the list of recently saved
// templates in "ykt.Ini". The main program opens it with Ctrl+Alt+R; Vorlagenwerk has it as its
// only window.
class Tfrm_ReportDesigner : public Tfrm_BaseForm {
    Q_OBJECT
  public:
    enum class Variant { MainProgram, Standalone };
    Tfrm_ReportDesigner(Variant variant, Database& database, const QString& programFolder,
                        QWidget* parent = nullptr);
    ~Tfrm_ReportDesigner() override;

    // Folder of the recent-templates file and the client data folder, each with a trailing
    // separator; both the program folder once the window shows.
    QString sgInitDir;
    QString sgMandantPath;

    // Rebuilds the recent-templates submenu from "ykt.Ini".
    void procRecentInMenu();
    // A menu caption back as the file name: the menu shows an ampersand doubled.
    static QString funcFilename(const QString& sFil);
    // Saves the template, asking for a name when it has none or `SaveAs` is set, and puts it at
    // the top of the recent list. False when nothing was saved.
    bool frxDesigner1SaveReport(bool SaveAs);

    // Opens a template after asking about unsaved changes; false when not opened.
    bool openTemplate(const QString& path);
    // Builds the template into the preview tab; false, after telling the user, when it fails.
    bool buildPreview();
    // Empties the preview tab and closes the connection the report opened.
    void releasePreview();
    // Asks whether unsaved changes are to be saved; false when the user cancels.
    bool queryUnsaved();

    ReportDesignDocument& document() const { return *m_document; }
    DesignCanvas* canvas() const { return m_canvas; }
    PropertyEditor* inspector() const { return m_inspector; }
    QTabWidget* tabs() const { return m_tabs; }
    QMenu* recentMenu() const { return m_recentMenu; }
    QMenuBar* menuBar() const { return m_menuBar; }
    ReportPreview* preview() const;
    ReportRunner& report() const { return *m_report; }
    // A menu item by its caption, as the menu shows it.
    QAction* menuAction(const QString& caption) const;
    // The folder the open dialog starts in: "Formular/Vorlagen" in Vorlagenwerk when there is one,
    // else the shipped templates in "Report".
    QString openFolder() const;
    // The manual that "Help Contents..." opens: the compiled one when present, else the page.
    QString manualPath() const;

    // Closing asks about unsaved changes first.
    void done(int result) override;

  protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void buildMenu();
    void buildWorkspace();
    QToolBar* buildStandardBar();
    QToolBar* buildTextBar();
    QToolBar* buildFrameBar();
    QToolBar* buildAlignmentBar();
    void updateActions();
    void updatePages();
    void refreshReportTree();
    void refreshDataTree();
    // What the data tree shows depends on: the data sets' names and SQL, the variables' names.
    QString dataSignature() const;
    void syncSelection();
    // Vorlagenwerk's caption names the template being edited.
    void updateCaption();
    bool loadTemplate(const QString& path);
    // Asks which event and group to show when the template needs them and has no values;
    // false when the user cancels.
    bool choosePreviewIds();
    void newReport();
    void newFromTemplate();
    void openWithDialog();
    void editElement(ReportElement* element);
    void editLongText(ReportElement* element, const QString& property);
    void showElementList(const QString& tagName, const QString& caption);
    void showPropertiesDialog(ReportElement* element, const QString& caption);
    void designerOptions();
    void find(bool again);
    void replace();
    void cut();
    void copy();
    void paste();
    // Aligns the selection to its first object: 0 lefts, 1 rights, 2 tops, 3 bottoms, 4 widths,
    // 5 heights; 6 centres each in its band.
    void align(int how);
    void openManual();
    void about();

    Variant m_variant;
    Database& m_database;
    QString m_programFolder;
    std::unique_ptr<ReportRunner> m_report;
    ReportDesignDocument* m_document;
    QMenuBar* m_menuBar = nullptr;
    QMenu* m_recentMenu = nullptr;
    QTabWidget* m_tabs = nullptr;
    QMainWindow* m_workspace = nullptr;
    QTabBar* m_pageTabs = nullptr;
    DesignCanvas* m_canvas = nullptr;
    PropertyEditor* m_inspector = nullptr;
    QTreeWidget* m_reportTree = nullptr;
    QTreeWidget* m_dataTree = nullptr;
    QString m_dataSignature;
    QWidget* m_previewHost = nullptr;
    QPointer<ReportPreview> m_preview;
    QString m_findText;
    int m_previewEventId = 0;
    int m_previewGroupId = 0;
    bool m_syncing = false;
};
