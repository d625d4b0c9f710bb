#pragma once

#include <QEvent>

/** Asks the icon thread's dispatcher to look the selected phone's picture up. */
class CDeviceIconRetrieveEvent : public QEvent
{
public:
    static constexpr QEvent::Type EventType = QEvent::Type(1003);

    CDeviceIconRetrieveEvent();
};
