# Links with lld when it is installed. The sanitized test executables carry their debug
# information whole: the default linker took three times lld's processor time on them (35 s
# against 11 s for the largest) and six times its wall-clock time on a busy machine.
find_program(ORVEXWS_LLD ld.lld)
if(ORVEXWS_LLD)
  add_link_options(-fuse-ld=lld)
endif()
# Every symbol bound at load, as the Qt libraries are: a lazily bound call looks its symbol up
# through every loaded library at its first use, well into the start.
add_link_options(-Wl,-z,now)
