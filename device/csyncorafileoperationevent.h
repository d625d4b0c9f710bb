#pragma once

#include <QEvent>

/** Progress or a state change of a file-system operation, posted to the connector from the
 *  middleware's notification interface. */
class CSyncoraFileOperationEvent : public QEvent
{
public:
    enum Kind
    {
        ProgressNotice = 0,
        StateNotice = 1,
    };

    static constexpr QEvent::Type EventType = QEvent::Type(QEvent::User + 1);

    CSyncoraFileOperationEvent(int kind, int operation, int progress);
    ~CSyncoraFileOperationEvent() override;

    int kind() const { return m_kind; }
    /** The middleware's operation code (0x200 copy, 0x800 read, 0x4000 installation). */
    int operation() const { return m_operation; }
    /** Percent done as the middleware reported it, unchecked. */
    int progress() const { return m_progress; }

private:
    int m_kind;
    int m_operation;
    int m_progress;
};
