"""What the program has mapped when the host's login screen shows: none of the libraries behind
its modules (the picture codecs, the print system's client, the media engine and the cameras,
the SMB client, the web update's network), which are opened when their feature is first used,
nor the X-Resource library that the list of other programs' windows opens."""
from roadlib import main, RoadFailure

OPENED_WHEN_USED = (
    "libfreeimage", "libcups", "libQt6Multimedia", "libpulse", "libsmbclient", "libQt6Network", "liborvexws_",
    "libXRes"
)


def road(r):
    early = sorted(name for name in r.mapped_libraries() if name.startswith(OPENED_WHEN_USED))
    if early:
        raise RoadFailure("mapped at the login screen: " + ", ".join(early))
    r.type_line("DEMO")
    r.expect_screen("password")


main(road)
