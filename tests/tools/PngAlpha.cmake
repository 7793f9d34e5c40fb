# Checks that a PNG has an alpha channel: colour type 6 (RGBA) in its header, which the
# writer gives a picture only when its background is transparent.
file(READ "${PNG}" type OFFSET 25 LIMIT 1 HEX)
if(NOT type STREQUAL "06")
    message(FATAL_ERROR "${PNG} has colour type ${type}, not 06 (RGBA)")
endif()
