#pragma once

#include <QObject>

class CursorModel;
class QAbstractItemView;
class QModelIndex;

// Keeps a view's current row and its cursor's current row together, both ways. Made after the
// view got the model; lives as the view's child.
class CursorViewLink : public QObject {
    Q_OBJECT
  public:
    CursorViewLink(QAbstractItemView* view, CursorModel* model);

  private:
    void followCursor();
    void followView(const QModelIndex& current, const QModelIndex& previous);

    QAbstractItemView* m_view;
    CursorModel* m_model;
    bool m_following = false;
};
