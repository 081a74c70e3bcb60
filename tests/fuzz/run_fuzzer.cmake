# cmake -DFUZZER=... -DSEEDS=... -DWORK=... -DSECONDS=... -P run_fuzzer.cmake
# libFuzzer adds what it finds to its corpus folder, so it works on a copy.
if(NOT EXISTS "${FUZZER}")
  message(FATAL_ERROR "fuzzer ${FUZZER} not built: run `make fuzz` first")
endif()
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/corpus" "${WORK}/crashes")
if(IS_DIRECTORY "${SEEDS}")
  file(GLOB seeds "${SEEDS}/*")
  if(seeds)
    file(COPY ${seeds} DESTINATION "${WORK}/corpus")
  endif()
endif()
execute_process(
  COMMAND "${FUZZER}" "${WORK}/corpus"
    -max_total_time=${SECONDS} -rss_limit_mb=2048 -timeout=10 -seed=1
    -print_final_stats=1 "-artifact_prefix=${WORK}/crashes/"
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  file(GLOB found "${WORK}/crashes/*")
  message(FATAL_ERROR "fuzzer failed (${rc}); inputs kept in ${WORK}/crashes: ${found}")
endif()
