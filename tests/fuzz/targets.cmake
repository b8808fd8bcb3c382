# The fuzz entries: each fuzz_<name>.cpp with the libraries it reads through. Both the ordinary
# build (replays) and the libFuzzer build (runs) take them from here.
set(ORVEXWS_FUZZ_TARGETS picvert inifile profile regfile qdb dwm packet phonebook
  zmodem rwm hostlisting qcom updatelist prtsetup dib printstream)
set(ORVEXWS_FUZZ_LIBS_picvert picvert)
set(ORVEXWS_FUZZ_LIBS_inifile platform)
set(ORVEXWS_FUZZ_LIBS_profile session_profile)
set(ORVEXWS_FUZZ_LIBS_regfile QSC_Inet platform)
set(ORVEXWS_FUZZ_LIBS_qdb qdb_api Threads::Threads)
set(ORVEXWS_FUZZ_LIBS_dwm remotegui_core)
set(ORVEXWS_FUZZ_LIBS_packet session_core session_test_shell session_hostile_peer)
set(ORVEXWS_FUZZ_LIBS_phonebook serial_phonebook)
set(ORVEXWS_FUZZ_LIBS_zmodem transfer_zmodem)
set(ORVEXWS_FUZZ_LIBS_rwm terminal_commands)
set(ORVEXWS_FUZZ_LIBS_hostlisting transfer_ftx)
set(ORVEXWS_FUZZ_LIBS_qcom serial_qcom)
set(ORVEXWS_FUZZ_LIBS_updatelist QSC_Inet)
set(ORVEXWS_FUZZ_LIBS_prtsetup print_spool)
set(ORVEXWS_FUZZ_LIBS_dib print_image)
set(ORVEXWS_FUZZ_LIBS_printstream print_winprt_stream)
# Entries replayed in the ordinary build only. winprt draws each input with Qt's fonts into a
# PDF, about one a second under libFuzzer, and fontconfig keeps memory that LeakSanitizer
# reports; its print stream is fuzzed alone as printstream.
set(ORVEXWS_FUZZ_REPLAY_ONLY winprt)
set(ORVEXWS_FUZZ_LIBS_winprt print_winprt)
