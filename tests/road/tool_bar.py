"""The tool bar follows the session: the connected row at the demo host, the idle row once the
user disconnects from the Session menu, the connected row again after the connect dialog."""
from roadlib import main

CONNECTED = ("Disconnect", "New Session Window", "Display")
IDLE = ("Connect", "Modem Connection", "Display")


def tool_bar(r, name, *texts):
    """Reads the menu and tool bar rows by OCR until they show every text; what they showed."""
    return r.expect_in_window(name, *texts, crop="100%x5%+0+0")


def road(r):
    assert "Modem Connection" not in tool_bar(r, "connected", *CONNECTED)

    r.key("alt+s", "d")
    shown = tool_bar(r, "idle", *IDLE)
    assert "Disconnect" not in shown, shown

    r.connect_through_dialog()
    assert "Modem Connection" not in tool_bar(r, "connected_again", *CONNECTED)


main(road)
