"""A pasted login: the program types the clipboard's text as keys, capitals and line ends too."""
from roadlib import main


def road(r):
    r.paste("DEMO\r\ndemo\r\n")
    assert r.expect_screen("password") == "DEMO\\x0D"
    r.expect_screen("welcome")
    r.paste("Help\r\n")
    r.expect_screen("help")
    r.expect_on_screen("Commands")


main(road)
