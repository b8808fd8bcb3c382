"""Session > New Session Window where the login has no runtime folder of its own (su, ssh, a bare
X server: no XDG_RUNTIME_DIR): the two windows of the user still meet in one folder, so the
second one opens a session of its own instead of offering to take over the first one's."""
from new_window import road
from roadlib import Road, main


class WithoutSessionFolder(Road):
    def _start_display(self):
        super()._start_display()
        del self.env["XDG_RUNTIME_DIR"]


if __name__ == "__main__":
    main(road, road_class=WithoutSessionFolder)
