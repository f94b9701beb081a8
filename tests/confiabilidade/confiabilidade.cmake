# Reliability tests. testes_confiabilidade: storage faults, hostile files,
# damaged files and the fuzzers' regressions. testes_confiabilidade_lento
# (label "lento"): a helper program killed with SIGKILL in the middle of its
# writes, and two instances writing one file at once. Both run the helper,
# confiabilidade_operacao, as a separate process.
if(OURIVEL_TSAN)
  return()
endif()
file(GLOB fontes_ajudante CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/confiabilidade/ajudante/*.cpp)
set(fontes_operacoes ${CMAKE_SOURCE_DIR}/tests/confiabilidade/ajudante/operacoes.cpp
  ${CMAKE_SOURCE_DIR}/tests/confiabilidade/ajudante/concorrencia.cpp)
set(bibliotecas_confiabilidade ${ourivel_nucleo} ourivel_startup_core ourivel_demo SQLite::SQLite3)

add_executable(confiabilidade_operacao ${fontes_ajudante})
target_include_directories(confiabilidade_operacao PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tools)
target_link_libraries(confiabilidade_operacao PRIVATE ${bibliotecas_confiabilidade})

function(ourivel_confiabilidade alvo)
  target_sources(${alvo} PRIVATE ${fontes_operacoes})
  target_include_directories(${alvo} PRIVATE ${CMAKE_SOURCE_DIR}/tests/confiabilidade
    ${CMAKE_SOURCE_DIR}/tests/confiabilidade/ajudante ${CMAKE_SOURCE_DIR}/tools)
  target_compile_definitions(${alvo} PRIVATE OURIVEL_AJUDANTE="$<TARGET_FILE:confiabilidade_operacao>")
  add_dependencies(${alvo} confiabilidade_operacao)
endfunction()

# zlib builds the hostile archives byte by byte (sizes that lie, bombs).
find_package(ZLIB REQUIRED)
ourivel_testes(confiabilidade ${bibliotecas_confiabilidade} ZLIB::ZLIB)
ourivel_confiabilidade(testes_confiabilidade)

# The slow group checks what the files hold after kills and between two
# processes, not memory safety: the sanitizer build, several times slower,
# leaves it to the normal build (the code it drives is the store's, which the
# sanitizer build's store tests cover).
if(OURIVEL_SANITIZE)
  return()
endif()
file(GLOB fontes_lento CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/confiabilidade/lento/*.cpp)
add_executable(testes_confiabilidade_lento ${fontes_lento} ${CMAKE_SOURCE_DIR}/tests/confiabilidade/apoio_confiabilidade.cpp
  ${CMAKE_SOURCE_DIR}/tests/apoio/principal.cpp)
target_include_directories(testes_confiabilidade_lento PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(testes_confiabilidade_lento PRIVATE ${bibliotecas_confiabilidade} GTest::gtest GTest::gmock)
target_compile_definitions(testes_confiabilidade_lento PRIVATE OURIVEL_FONTE="${CMAKE_SOURCE_DIR}")
ourivel_confiabilidade(testes_confiabilidade_lento)
# Each of these runs for tens of seconds; the README's test command runs them
# too, and `ctest -LE lento` leaves them out.
gtest_discover_tests(testes_confiabilidade_lento DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
  PROPERTIES LABELS lento TIMEOUT 900 ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
