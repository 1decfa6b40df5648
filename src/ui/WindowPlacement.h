#pragma once

#include <QList>
#include <QRect>
#include <QString>

class QWidget;

// Remembers a window's show state, size and position in the user's settings (organisation
// "Oxlund"), either in a group of its own below the program's name or, with an empty group,
// directly under the organisation.
class WindowPlacement {
  public:
    enum ShowCmd { Normal = 1, Minimized = 2, Maximized = 3 };
    explicit WindowPlacement(const QString& group = {}) : m_group(group) {}
    void setGroup(const QString& group) { m_group = group; }
    const QString& group() const { return m_group; }

    void save(const QWidget& window) const;
    // Applies the stored placement when it fits the screens as they are now; false otherwise.
    bool restore(QWidget& window) const;

    // A stored rectangle is usable when it was stored at the pixels per inch of now, is not empty,
    // and lies on a monitor that can hold it.
    static bool usable(const QRect& rect, int storedPpi, int currentPpi, const QList<QRect>& screens);

  private:
    QString m_group;
};
