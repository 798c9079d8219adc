# pendrel_target_defaults(<target>): warnings and checks for our own code.
function(pendrel_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(PENDREL_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
