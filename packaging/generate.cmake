# Makes the files that the packages carry from those of the source tree, at
# build time:
#
#   cmake -DMODE=gzip -DIN=FILE -DOUT=FILE.gz -P generate.cmake
#     compresses as `gzip -9n` does: best compression, and no name or time
#     in the header, so that the same input always gives the same bytes;
#   cmake -DMODE=crlf -DIN=FILE -DOUT=FILE -P generate.cmake
#     ends every line with CR LF, as Windows editors expect;
#   cmake -DMODE=copyright -DIN=LICENSE -DHEADER=FILE -DOUT=FILE -P generate.cmake
#     writes the Debian copyright file: HEADER, then the licence of LICENSE
#     as the text of its License paragraph.
cmake_minimum_required(VERSION 3.16)

if(MODE STREQUAL "gzip")
  find_program(GZIP gzip)
  if(NOT GZIP)
    message(FATAL_ERROR "no gzip")
  endif()
  execute_process(COMMAND "${GZIP}" -9 -n -c "${IN}" OUTPUT_FILE "${OUT}"
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    file(REMOVE "${OUT}")
    message(FATAL_ERROR "gzip ${IN}: ${status}")
  endif()
elseif(MODE STREQUAL "crlf")
  file(READ "${IN}" text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE "${OUT}" "${text}")
elseif(MODE STREQUAL "copyright")
  file(READ "${HEADER}" header)
  file(READ "${IN}" licence)
  # The permission notice, from its first word to the end; the title and the
  # copyright line before it are in the header's fields.
  string(FIND "${licence}" "Permission is hereby granted" start)
  if(start EQUAL -1)
    message(FATAL_ERROR "${IN}: no permission notice")
  endif()
  string(SUBSTRING "${licence}" ${start} -1 licence)
  string(STRIP "${licence}" licence)
  # A paragraph's text continues on lines that begin with a space; an empty
  # line is written " .".
  string(REPLACE "\n" "\n " licence " ${licence}")
  string(REPLACE "\n \n" "\n .\n" licence "${licence}")
  file(WRITE "${OUT}" "${header}${licence}\n")
else()
  message(FATAL_ERROR "unknown MODE '${MODE}'")
endif()
