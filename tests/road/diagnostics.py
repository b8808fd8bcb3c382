"""The diagnostics menu's picture-window test: orvexws in the diagnostic mode ("/DEBUG"), the user
picks Diagnostics > Media > Picture Window Test, names a picture file, its place and size, and
the picture shows over the terminal view. The screenshot must hold the file's pixels as they
are, found in it by the picture's first row; the file and the screenshot are both read through
ImageMagick, not by the program."""
import os
import re
import subprocess

from roadlib import RoadFailure, main

WIDTH, HEIGHT = 48, 32


def ppm_pixels(road, source):
    """The picture as (width, height, rows of RGB bytes), through ImageMagick."""
    data = subprocess.run(["convert", source, "-depth", "8", "ppm:-"], env=road.env, capture_output=True,
                          check=True).stdout
    header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", data)
    width, height = int(header.group(1)), int(header.group(2))
    pixels = data[header.end():]
    return width, height, [pixels[y * width * 3:(y + 1) * width * 3] for y in range(height)]


def write_picture(road):
    """A picture no screen shows by chance: every pixel of its own colour."""
    path = os.path.join(road.folder, "picture.ppm")
    with open(path, "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (WIDTH, HEIGHT))
        for y in range(HEIGHT):
            f.write(bytes(v for x in range(WIDTH) for v in (x * 5 + 7, y * 7 + 11, 200 - x - y)))
    bmp = os.path.join(road.folder, "picture.bmp")
    subprocess.run(["convert", path, "BMP3:" + bmp], env=road.env, check=True)
    return bmp


def road(r):
    picture = write_picture(r)
    # Diagnostics > Media > Picture Window Test.
    r.key("alt+d", "m", "i")
    dialog = r.wait_window("^Picture Window Test$")
    r.xdotool("windowfocus", "--sync", dialog)
    # The file, then (past the browse button) left, top, width and height.
    r.key("ctrl+a")
    r.type(picture)
    r.key("Tab", "Tab")
    for value in ("40", "60", str(WIDTH), str(HEIGHT)):
        r.key("ctrl+a")
        r.type(value)
        r.key("Tab")
    r.key("Return")
    r.wait_window_gone("^Picture Window Test$")

    width, height, rows = ppm_pixels(r, picture)
    for _ in range(20):
        shot = r.screenshot("picture")
        _, _, screen = ppm_pixels(r, shot)
        for top, line in enumerate(screen):
            left = line.find(rows[0])
            if left < 0 or left % 3:
                continue
            if top + height <= len(screen) and all(
                    screen[top + y][left:left + width * 3] == rows[y] for y in range(height)):
                print(f"picture found at {left // 3},{top}")
                return
    raise RoadFailure("the screenshot never held the picture's pixels")


main(road, program_args=("/DEBUG",))
