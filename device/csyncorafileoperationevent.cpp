/*
 * Keeps a notice's three numbers unchanged, under an event type of its own, until handled.
 */
#include "device/csyncorafileoperationevent.h"

CSyncoraFileOperationEvent::CSyncoraFileOperationEvent(int kind, int operation, int progress)
    : QEvent(EventType)
    , m_kind(kind)
    , m_operation(operation)
    , m_progress(progress)
{
}

CSyncoraFileOperationEvent::~CSyncoraFileOperationEvent() = default;
