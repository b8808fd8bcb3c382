# The fuzz entries: each fuzz_<name>.cpp with the libraries it reads through. Both the ordinary
# build (replays) and the libFuzzer build (runs) take them from here.
set(ORVEXWS_FUZZ_TARGETS picvert inifile profile regfile qdb dwm packet)
set(ORVEXWS_FUZZ_LIBS_picvert picvert)
set(ORVEXWS_FUZZ_LIBS_inifile platform)
set(ORVEXWS_FUZZ_LIBS_profile session_profile)
set(ORVEXWS_FUZZ_LIBS_regfile QSC_Inet platform)
set(ORVEXWS_FUZZ_LIBS_qdb qdb_api Threads::Threads)
set(ORVEXWS_FUZZ_LIBS_dwm remotegui_core)
set(ORVEXWS_FUZZ_LIBS_packet session_core session_test_shell session_hostile_peer)
# Entries replayed in the ordinary build only: their readers need Qt's GUI and printing, which
# the libFuzzer build does not carry.
set(ORVEXWS_FUZZ_REPLAY_ONLY winprt)
set(ORVEXWS_FUZZ_LIBS_winprt print_winprt)
