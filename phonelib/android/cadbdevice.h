#pragma once

#include <cstddef>
#include <string>
#include <vector>

/** One phone as the adb server lists it ("host:devices-l", "host:track-devices"): its serial
 *  on the server, its state and the attributes the long list adds (product, model, device,
 *  transport_id, usb).
 *
 *  The serial is the server's name for the phone: the phone's own serial number on USB,
 *  "HOST:PORT" over the network. */
class CAdbDevice
{
public:
    enum State
    {
        /** Ready: answers services. */
        Online,
        /** Waits for the user to accept this computer's key on the phone. */
        Unauthorized,
        /** Known but not answering (connecting, or stuck). */
        Offline,
        /** Known to the server, waiting for the connection's handshake or its key check. */
        Connecting,
        /** In another mode (bootloader, recovery, sideload, host...): no services. */
        OtherMode,
        /** The server has no permission for the USB device (udev rules). */
        NoPermission
    };

    /** Limits of a list: more devices or longer lines are a bad answer. */
    static constexpr std::size_t MaxDevices = 256;
    static constexpr std::size_t MaxLineSize = 2048;

    std::string serial;
    State state = Offline;
    /** The state word as the server wrote it ("device", "unauthorized", "no permissions"...). */
    std::string stateText;
    std::string product;
    std::string model;
    std::string device;
    std::string usb;
    std::string transportId;

    bool operator==(const CAdbDevice& other) const;
    bool operator!=(const CAdbDevice& other) const { return !(*this == other); }

    /** Reads the text of a device list, long ("serial  state key:value...") or short
     *  ("serial\tstate"); false with \a error when it breaks a limit or a line has no state.
     *  Empty lines are skipped, and so is a serial listed a second time. */
    static bool parseList(const std::string& text, std::vector<CAdbDevice>& devices,
                          std::string& error);

private:
    static bool parseLines(const std::string& text, std::vector<CAdbDevice>& devices,
                           std::string& error);
};
