#pragma once

#include "ui/u_BaseForm.h"

#include <QStringList>

class QCheckBox;
class QListWidget;
class ReportRunner;
class Tdm;

// "Bewertungslisten": the judging sheets of the ticked groups and judges, printed through the
// report runner to the preview or to "Wertungsliste.pdf" beside the program.
class Tfrm_RichterListendruck : public Tfrm_BaseForm {
    Q_OBJECT
  public:
    Tfrm_RichterListendruck(Tdm& dm, ReportRunner& runner, QWidget* parent = nullptr);

    QListWidget* cb_Gruppen = nullptr;
    QListWidget* cb_Richter = nullptr;
    QCheckBox* cbx_Export = nullptr;
    // Ids as decimal text, entry i belonging to entry i of the list beside it.
    QStringList sli;
    QStringList slr;

    // The judges of group a, or of the open event when a < 0; none ticked.
    void procFillRichter(int a);
    void procPrint();
    // "Richteranalyse" for the group chosen in the list, which the window can widen to the event.
    void procRichteranalyse();
    // The single-group sheet for the event's ListenMitNamen and the group's rounds.
    QString funcReportName(int groupId);

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void fillGroups();
    QList<int> tickedIds(const QListWidget* list, const QStringList& ids) const;
    bool funcHatTeilnehmer(int groupId);
    bool funcRichterInGruppe(int judgeId, int groupId);
    enum class Sheets { None, Failed, Ready };
    // Builds the sheets of the ticked groups (and judges, for more than one group).
    Sheets prepareSheets(const QList<int>& groups);

    Tdm& m_dm;
    ReportRunner& m_runner;
    bool m_filled = false;
};
