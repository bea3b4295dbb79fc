if(ZELMOV_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(ZELMOV_FUZZ)
  # Instrument everything; the fuzz drivers add -fsanitize=fuzzer at link time.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# Hosts see the module's classes only through dlopen, so they cannot link the
# typeinfo that UBSan's vptr check wants.
function(zelmov_host_program target)
  if(ZELMOV_SANITIZE OR ZELMOV_FUZZ)
    target_compile_options(${target} PRIVATE -fno-sanitize=vptr)
  endif()
endfunction()
