# -fsanitize=undefined leaves the float checks out; every report stops the run,
# so a UBSan finding fails a test or a fuzz pass instead of scrolling by.
set(zelmov_sanitizers address,undefined,float-cast-overflow,float-divide-by-zero)
if(ZELMOV_SANITIZE)
  add_compile_options(-fsanitize=${zelmov_sanitizers} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${zelmov_sanitizers})
endif()
# The thread sanitizer build runs the host tests only (see the tsan preset).
if(ZELMOV_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
if(ZELMOV_FUZZ)
  # Instrument everything; the fuzz drivers add -fsanitize=fuzzer at link time.
  # Without UBSan's vptr check: in this build it runs on every member access
  # of a polymorphic object, and its type-cache compares each feed a coverage
  # hook, which took a fifth to a third of the targets' time. The sanitize
  # build keeps the check for the tests and every stored fuzz input.
  add_compile_options(-fsanitize=fuzzer-no-link,${zelmov_sanitizers} -fno-omit-frame-pointer
                      -fno-sanitize-recover=all -fno-sanitize=vptr)
  add_link_options(-fsanitize=${zelmov_sanitizers})
endif()

# Hosts see the module's classes only through dlopen, so they cannot link the
# typeinfo that UBSan's vptr check wants.
function(zelmov_host_program target)
  if(ZELMOV_SANITIZE OR ZELMOV_FUZZ)
    target_compile_options(${target} PRIVATE -fno-sanitize=vptr)
  endif()
endfunction()
