"""A host program sends a file with lrzsz's sz on the session's line: the work station sees the
sender's first ZMODEM header in the session's stream, asks before it takes the file, and the
file lands whole in its transfer folder."""
from roadlib import demo_login, main, receive_host_sz


def road(r):
    demo_login(r)
    receive_host_sz(r)


main(road)
