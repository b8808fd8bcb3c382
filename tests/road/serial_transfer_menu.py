"""Session > File Transfer on a COM port whose host has no file service (its server answers START
but lists no folders) and with the packet transfer as the transfer protocol: nothing but the one
listing request is written to the line, one message per click says why, and the terminal still
shows what the host sends next."""
from roadlib import SerialRoad, main, serial_login, write_user_setting


class PacketTransferRoad(SerialRoad):
    def _start_demo_host(self):
        super()._start_demo_host()
        write_user_setting(self.env["XDG_CONFIG_HOME"], "Ftx", "FtxCmd", "UDP")


def road(r):
    serial_login(r)
    for click in range(2):
        r.key("alt+s", "f")
        notice = r.wait_window("^orvexws$")
        r.expect_in_window(f"notice-{click}", "no file service", window=notice)
        r.xdotool("windowfocus", "--sync", notice)
        r.key("Return")
        r.wait_window_gone("^orvexws$")
        r.focus()
    # The host read nothing but the keys typed next, and the terminal shows its answer.
    r.type_line("help")
    assert r.expect_screen("help") == "help\\x0D"
    r.expect_on_screen("logout    ends the session and logs in again")
    r.screenshot("help")


main(road, road_class=PacketTransferRoad)
