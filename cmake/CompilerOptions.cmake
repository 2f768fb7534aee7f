# Every target of the project links this interface target, so the rules that keep results
# bit-exact (no contraction of a*b+c into a fused multiply-add, no value-changing
# reassociation) hold for all of them, whatever the build type.
add_library(meltredox_options INTERFACE)
add_library(meltredox::options ALIAS meltredox_options)
if(MSVC)
  # cl and clang-cl (Windows; not tested here): /fp:precise neither contracts nor reassociates
  # in cl, whereas clang contracts unless told not to.
  target_compile_options(meltredox_options INTERFACE /W4 /fp:precise /utf-8 /permissive-)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_compile_options(meltredox_options INTERFACE /clang:-ffp-contract=off)
  endif()
  if(MELTREDOX_WARNINGS_AS_ERRORS)
    target_compile_options(meltredox_options INTERFACE /WX)
  endif()
  return()
endif()
target_compile_options(meltredox_options INTERFACE
  -Wall -Wextra -Wpedantic
  -ffp-contract=off
  -fno-fast-math)
if(MELTREDOX_WARNINGS_AS_ERRORS)
  target_compile_options(meltredox_options INTERFACE -Werror)
endif()
if(MELTREDOX_SANITIZE)
  target_compile_options(meltredox_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined
    # Division by zero and NaNs are part of the model's defined floating-point behaviour.
    -fno-sanitize=float-divide-by-zero,float-cast-overflow
    -fno-omit-frame-pointer)
  target_link_options(meltredox_options INTERFACE -fsanitize=address,undefined)
endif()
