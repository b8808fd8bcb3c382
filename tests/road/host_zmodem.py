"""The host sends a batch of two files on a serial line, with ZMODEM ("rz": its sender starts
with ZMODEM's batch command) and with YMODEM ("rb": the host types YMODEM's batch command, then
its sender waits to be asked): the work station asks before it takes each file, and each batch
lands whole in its transfer folder."""
import os

from roadlib import SerialRoad, main, receive_host_batch, received_file, serial_login


def road(r):
    serial_login(r)
    batch = [r.host_welcome_file, os.path.join(os.path.dirname(r.host_welcome_file), "BATCH.BIN")]
    receive_host_batch(r, "rz", "sz", batch, question_shot="zmodem-question")
    # The YMODEM batch brings the same names: the first batch's files go, so that what lands is
    # the second batch's.
    for host_file in batch:
        os.remove(received_file(r, host_file))
    r.focus()
    receive_host_batch(r, "rb", "sb", batch, question_shot="ymodem-question")
    # The terminal is the host's again.
    r.focus()
    r.type_line("help")
    r.expect_screen("help")


main(road, road_class=SerialRoad)
