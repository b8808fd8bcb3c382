"""A picture the host shows in the terminal view ("picture", NewPicture): the host's file comes
through the host-file cache and shows in its own size, pixel for pixel as the file has it."""
import os
import subprocess

from roadlib import main, RoadFailure

MAGENTA = b"\xff\x00\xff"  # the picture's top left quarter; nothing else on the screen has it


def pixels(path):
    """Width, height and the RGB bytes of an image file, through ImageMagick's PPM."""
    data = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], capture_output=True, check=True).stdout
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[at + 1:at + 1 + width * height * 3]


def first_magenta(screen, width):
    at = screen.find(MAGENTA)
    while at >= 0 and at % 3:
        at = screen.find(MAGENTA, at + 1)
    return None if at < 0 else ((at // 3) % width, (at // 3) // width)


def differing_pixels(shot, picture):
    sw, sh, screen = pixels(shot)
    pw, ph, expected = pixels(picture)
    corner = first_magenta(screen, sw)
    if corner is None:
        return None
    x0, y0 = corner
    if x0 + pw > sw or y0 + ph > sh:
        return pw * ph
    wrong = 0
    for row in range(ph):
        start = ((y0 + row) * sw + x0) * 3
        shown, wanted = screen[start:start + pw * 3], expected[row * pw * 3:(row + 1) * pw * 3]
        wrong += sum(shown[i:i + 3] != wanted[i:i + 3] for i in range(0, pw * 3, 3))
    return wrong


def road(r):
    r.log_in()

    picture = os.path.join(os.path.dirname(r.host_welcome_file), "PICTURE.BMP")
    r.type_line("picture")
    r.expect_screen("picture")
    state = {}

    def shown():
        state["wrong"] = differing_pixels(r.screenshot("picture"), picture)
        return state["wrong"] == 0

    try:
        r._wait(shown, "the picture in the terminal view")
    except RoadFailure:
        if state.get("wrong") is None:
            raise RoadFailure("the picture never showed in the terminal view") from None
        raise RoadFailure(f"the picture showed with {state['wrong']} pixels unlike the host's file") from None


main(road)
