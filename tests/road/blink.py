"""With "Enable Blink ON" the demo host's blinking text blinks: pictures of the attribute table
taken a third of a second apart differ (the blinking row drawn in the bright background colour
every other period), while the table's other rows stay as they are."""
import time

from roadlib import RoadFailure, main

# The attribute table on the program's window, above the prompt line and its cursor.
TABLE = "700x330+0+80"


def road(r):
    r.log_in()
    r.type_line("attr")
    r.expect_screen("attr")
    first = r.window_picture("table-0", crop=TABLE)
    for shot in range(1, 8):
        time.sleep(0.33)
        picture = r.window_picture(f"table-{shot}", crop=TABLE)
        if r.differing_pixels(first, picture) > 0:
            return
    raise RoadFailure("the blinking row did not blink within 2 s")


main(road, settings={"Enable Blink ON": "Yes"})
