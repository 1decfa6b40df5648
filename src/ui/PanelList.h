#pragma once

#include <QListView>

class CursorModel;

// A list of panels over a cursor, one per row, each showing a title and below it a second line,
// both wrapped. The selected panel follows the cursor's current row and back. The list shows as
// many panels as its row count says, sharing its height.
class PanelList : public QListView {
    Q_OBJECT
  public:
    explicit PanelList(QWidget* parent = nullptr);

    void setDataSource(CursorModel* dataSource, const QString& titleField, const QString& lineField);
    CursorModel* listModel() const { return m_model; }
    void setRowCount(int rows);
    int rowCount() const { return m_rows; }
    int panelHeight() const;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    CursorModel* m_model = nullptr;
    int m_rows = 1;
};
