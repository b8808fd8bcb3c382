"""The profile the program was started with carries its settings: the tool bar the user hides
stays hidden in the profile file after a SIGTERM ends the program, and the program's own
settings are left as they were."""
import configparser
import os

from roadlib import RoadFailure, main, read_user_setting

# The window's menu bar and tool bar.
TOP = "1000x70+0+0"


def own_value(r, section, key):
    """A text value of the program's own settings, None when there is none."""
    return read_user_setting(r.env["XDG_CONFIG_HOME"], section, key)


def road(r):
    before = r.window_picture("top-before", TOP)
    r.key("alt+v", "t")
    r._wait(lambda: r.differing_pixels(before, r.window_picture("top-hidden", TOP)) > 500, "the tool bar to hide")
    r.screenshot("hidden")

    program = next(p for p in r._processes if os.path.basename(p.args[0]) == "orvexws")
    program.terminate()
    program.wait(timeout=30)

    profile = configparser.ConfigParser(interpolation=None, strict=False, allow_no_value=True)
    profile.optionxform = str
    profile.read(r.profile, encoding="latin-1")
    if not profile.has_section("Frame Info") or profile["Frame Info"].get("ToolBar") != "No":
        raise RoadFailure(f"the profile {r.profile} does not keep the hidden tool bar: "
                          f"{dict(profile['Frame Info']) if profile.has_section('Frame Info') else 'no Frame Info'}")
    if own_value(r, "Frame Info", "ToolBar") == "No":
        raise RoadFailure("the hidden tool bar went into the program's own settings")


main(road)
