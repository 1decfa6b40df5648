/*
 * Guards one snapshot with a mutex: publishing replaces it only when the show differs, and readers
 * get a copy.
 */
#include "LiveState.h"

void LiveState::publish(const LiveSnapshot& snapshot) {
    QMutexLocker lock(&m_mutex);
    if (m_snapshot.sameShow(snapshot))
        return;
    const quint64 version = m_snapshot.version + 1;
    m_snapshot = snapshot;
    m_snapshot.version = version;
}

LiveSnapshot LiveState::snapshot() const {
    QMutexLocker lock(&m_mutex);
    return m_snapshot;
}
