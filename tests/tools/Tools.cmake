# Tests of the pelmora tool's figures command.
set(PELMORA_FIGURES_WORK ${CMAKE_CURRENT_BINARY_DIR}/tool-figures)
file(MAKE_DIRECTORY ${PELMORA_FIGURES_WORK})

function(pelmora_tool_test name)
    cmake_parse_arguments(T "" "ARGS;CONTENT;STATUS;STDOUT;STDERR;CHECK;OUTPUT;OUTPUT_MATCHES;ABSENT;SUFFIX;STDOUT_FILE;FIFO" ""
        ${ARGN})
    set(defs -DTOOL=$<TARGET_FILE:pelmora> -DARGS=${T_ARGS} -DSTATUS=${T_STATUS}
        -DFILE=${PELMORA_FIGURES_WORK}/${name}${T_SUFFIX})
    if(NOT DEFINED T_SUFFIX)
        string(APPEND defs ".TXT")
    endif()
    foreach(opt CONTENT STDOUT STDERR CHECK OUTPUT OUTPUT_MATCHES ABSENT STDOUT_FILE FIFO)
        if(DEFINED T_${opt})
            list(APPEND defs "-D${opt}=${T_${opt}}")
        endif()
    endforeach()
    add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} ${defs} -P ${CMAKE_CURRENT_LIST_DIR}/RunTool.cmake)
    # A reader that waits on a FIFO fails by the timeout rather than hanging the suite.
    set_tests_properties(${name} PROPERTIES TIMEOUT 60)
endfunction()

set(example ${PROJECT_SOURCE_DIR}/examples/Figure.TXT)
# The example lists 40 figures by code, with their names in UTF-8.
pelmora_tool_test(tool_figures ARGS "figures|${example}" STATUS 0
    STDOUT "\n1 +断路器 +-20,-20,20,20 +0 +0 +3  0,-20 0,20\n.*\n503 +母线 450-1200kV +-20,-4,20,4 +450 +1200 +2  -20,0 0,0 20,0\n40 figure\\(s\\)\n$")
pelmora_tool_test(tool_figures_json ARGS "figures|${example}|--json" STATUS 0
    STDOUT "\\{\"code\": 40, \"name\": \"双绕组变压器\", \"rect\": \\[-20, -20, 20, 20\\], \"lower\": 0, \"upper\": 0, \"focus\": \\[\\[0, -20\\], \\[0, 20\\]\\], \"records\": 4, \"words\": 27\\}.*\"count\": 40\n\\}\n$")
pelmora_tool_test(tool_figures_missing_file ARGS "figures|@FILE@" STATUS 1
    STDERR "^pelmora: [^\n]*tool_figures_missing_file.TXT: cannot load it as a symbol file: \"无法打开文件“")
# A BEGIN line without its focus count: the loader's box goes to stderr, and the tool fails.
pelmora_tool_test(tool_figures_malformed ARGS "figures|@FILE@" STATUS 1
    CONTENT "BEGIN A 1 0 0 0 0 0 1 1\n"
    STDERR "^pelmora: [^\n]*tool_figures_malformed.TXT: cannot load it as a symbol file: \"在第1行发现未知格式数据!\"\n$")
pelmora_tool_test(tool_figures_usage ARGS "figures" STATUS 2
    STDERR "^pelmora: figures: no file given\n\\(pelmora help figures for its usage\\)\n$")
pelmora_tool_test(tool_figures_help ARGS "figures|--help" STATUS 0
    STDOUT "^usage: pelmora figures FILE.TXT.*pelmora figures --check FILE.TXT")
pelmora_tool_test(tool_colors_help ARGS "colors|--help" STATUS 0 STDOUT "^usage: pelmora colors FILE.Fig.*--from-json")
# The command line itself: an unknown command is a usage error; help names each command's own.
pelmora_tool_test(tool_unknown_command ARGS "frob" STATUS 2
    STDERR "^pelmora: frob: unknown command\n\nusage: pelmora COMMAND")
pelmora_tool_test(tool_help_all ARGS "help" STATUS 0 STDOUT "^usage: pelmora COMMAND.*help \\[COMMAND\\]")
pelmora_tool_test(tool_help_command ARGS "help|colors" STATUS 0 STDOUT "^usage: pelmora colors FILE.Fig")
pelmora_tool_test(tool_help_unknown ARGS "help|frob" STATUS 2 STDERR "^pelmora: frob: unknown command")
# -o - on a terminal: refused before anything is read or written.
add_test(NAME tool_stdout_terminal COMMAND sh -c
    "script -qec '$<TARGET_FILE:pelmora> colors --from-json /nonexistent.json -o -' /dev/null; echo \"status $?\"")
set_tests_properties(tool_stdout_terminal PROPERTIES
    PASS_REGULAR_EXPRESSION "pelmora: colors: -o - writes the file's bytes to standard output, which is a terminal here[^\n]*\n[^\n]*\n?status 2")
pelmora_tool_test(tool_figures_empty ARGS "figures|@FILE@" STATUS 0 CONTENT "// no figure here\n"
    STDOUT "0 figure\\(s\\)" STDERR "holds no figure at all")

# pelmora colors --from-json: the bundled table round trip, and damaged tables that name the
# field and leave the target alone.
add_test(NAME tool_colors_json_round_trip COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:pelmora>
    -DFIG=${PROJECT_SOURCE_DIR}/examples/Pelmora.Fig -DWORK=${PELMORA_FIGURES_WORK}
    -P ${CMAKE_CURRENT_LIST_DIR}/ColorsRoundTrip.cmake)
set(good_dc "\"dc\": {\"color\": \"#00B0F0\"}, \"default\": {\"colorref\": 10526880}")
# A table with one fault: the message names the field, and no file is written.
function(colors_json_case id message json)
    pelmora_tool_test(tool_colors_from_json_${id} SUFFIX .json
        ARGS "colors|--from-json|@FILE@|-o|${PELMORA_FIGURES_WORK}/never-${id}.Fig" CONTENT "${json}"
        STATUS 1 STDERR "${message}.*is left as it was" ABSENT ${PELMORA_FIGURES_WORK}/never-${id}.Fig)
endfunction()
colors_json_case(width "ranges.0.\\.width must be a whole number"
    "{\"ranges\": [{\"lower\": 1, \"upper\": 2, \"color\": \"#FF0000\", \"width\": 1.5}], ${good_dc}}")
colors_json_case(disagree "ranges.0.\\.color #FF0000 and \\.colorref 16711680 are not the same colour"
    "{\"ranges\": [{\"lower\": 1, \"upper\": 2, \"color\": \"#FF0000\", \"colorref\": 16711680, \"width\": 1}], ${good_dc}}")
colors_json_case(lower "ranges.0. needs the field \"lower\""
    "{\"ranges\": [{\"upper\": 2, \"color\": \"#FF0000\", \"width\": 1}], ${good_dc}}")
colors_json_case(typo "the table: unknown field \"rangs\"" "{\"rangs\": [], ${good_dc}}")
colors_json_case(nodc "the table needs the field \"dc\"" "{\"ranges\": [], \"default\": {\"colorref\": 1}}")
colors_json_case(badcolor "dc\\.color must be a colour #RRGGBB"
    "{\"ranges\": [], \"dc\": {\"color\": \"red\"}, \"default\": {\"colorref\": 1}}")
colors_json_case(syntax "line 2: expected ':' after \"ranges\"" "{\n\"ranges\" 5}")
# Presets: the bundled tables, byte for byte; the palette check on both.
foreach(preset default safe)
    set(name Pelmora.Fig)
    if(preset STREQUAL "safe")
        set(name Pelmora-safe.Fig)
    endif()
    pelmora_tool_test(tool_colors_preset_${preset} SUFFIX .Fig
        ARGS "colors|--preset|${preset}|-o|@FILE@" STATUS 0
        OUTPUT ${PELMORA_FIGURES_WORK}/tool_colors_preset_${preset}.Fig
        CHECK "${CMAKE_COMMAND}|-E|compare_files|${PELMORA_FIGURES_WORK}/tool_colors_preset_${preset}.Fig|${PROJECT_SOURCE_DIR}/examples/${name}")
endforeach()
pelmora_tool_test(tool_colors_preset_unknown ARGS "colors|--preset|pretty|-o|x.Fig" STATUS 2
    STDERR "^pelmora: colors: --preset takes default or safe, not 'pretty'")
pelmora_tool_test(tool_colors_check_safe ARGS "colors|--check|${PROJECT_SOURCE_DIR}/examples/Pelmora-safe.Fig"
    STATUS 0 STDOUT "^[^\n]*Pelmora-safe.Fig: 0 finding\\(s\\)\n$")
pelmora_tool_test(tool_colors_check_default ARGS "colors|--check|${PROJECT_SOURCE_DIR}/examples/Pelmora.Fig"
    STATUS 1 STDOUT "range 0 \\(0.2–1 kV\\) #8B5A2B and range 7 \\(750 kV\\) #208A30: ΔE2000 4.4 under deuteranopia; at least 10 wanted\n.*range 2 \\(35 kV\\) #D4A017: contrast 2.4:1 against white.*Pelmora.Fig: 9 finding\\(s\\)\n$")
pelmora_tool_test(tool_colors_check_unreadable ARGS "colors|--check|/no/such.Fig" STATUS 1
    STDERR "^pelmora: /no/such.Fig: cannot read it as a voltage-colour file: \"")
# A listing that cannot reach standard output says so and fails.
foreach(listing "figures|${example}" "figures|${example}|--json" "figures|--check|${example}"
                "colors|${PROJECT_SOURCE_DIR}/examples/Pelmora.Fig"
                "colors|${PROJECT_SOURCE_DIR}/examples/Pelmora.Fig|--json")
    string(REGEX REPLACE "\\|[^|]*examples/" "_" id "${listing}")
    string(MAKE_C_IDENTIFIER "${id}" id)
    pelmora_tool_test(tool_stdout_full_${id} ARGS "${listing}" STDOUT_FILE /dev/full STATUS 1
        STDERR "^pelmora: standard output: cannot write the listing")
endforeach()
# The tools' readers refuse what is not a regular file at once, as the library does.
pelmora_tool_test(tool_colors_from_json_fifo SUFFIX .json FIFO ON
    ARGS "colors|--from-json|@FILE@|-o|${PELMORA_FIGURES_WORK}/never-fifo.Fig" STATUS 1
    STDERR "^pelmora: [^\n]*fifo.json: cannot read it: \"这不是普通文件" ABSENT ${PELMORA_FIGURES_WORK}/never-fifo.Fig)
pelmora_tool_test(tool_colors_from_json_device ARGS "colors|--from-json|/dev/zero|-o|${PELMORA_FIGURES_WORK}/never-zero.Fig"
    STATUS 1 STDERR "^pelmora: /dev/zero: cannot read it: \"这不是普通文件" ABSENT ${PELMORA_FIGURES_WORK}/never-zero.Fig)
# What the dialogs refuse: a width they do not offer (65536 among them, which 16 bits would
# turn into 0), limits the wrong way round or not numbers, ranges that overlap.
colors_json_case(wide "ranges.0.\\.width must be a whole number from 0 to 5"
    "{\"ranges\": [{\"lower\": 1, \"upper\": 2, \"color\": \"#FF0000\", \"width\": 9}], ${good_dc}}")
colors_json_case(width65536 "ranges.0.\\.width must be a whole number from 0 to 5"
    "{\"ranges\": [{\"lower\": 1, \"upper\": 2, \"color\": \"#FF0000\", \"width\": 65536}], ${good_dc}}")
colors_json_case(reversed "ranges.1.\\.lower: the lower limit 220 kV is above the upper limit 110 kV"
    "{\"ranges\": [{\"lower\": 1, \"upper\": 2, \"color\": \"#FF0000\", \"width\": 1}, {\"lower\": 220, \"upper\": 110, \"color\": \"#FF0000\", \"width\": 1}], ${good_dc}}")
colors_json_case(nan "ranges.0.\\.lower: the lower limit is not a number"
    "{\"ranges\": [{\"lower\": null, \"upper\": 2, \"color\": \"#FF0000\", \"width\": 1}], ${good_dc}}")
colors_json_case(overlap "ranges.1.: 100-230 kV overlaps range 0, 220-500 kV"
    "{\"ranges\": [{\"lower\": 220, \"upper\": 500, \"color\": \"#FF0000\", \"width\": 4}, {\"lower\": 100, \"upper\": 230, \"color\": \"#FF0000\", \"width\": 3}], ${good_dc}}")
# Ranges that touch are let in, as the dialog lets in the higher after the lower.
pelmora_tool_test(tool_colors_from_json_touching SUFFIX .json
    ARGS "colors|--from-json|@FILE@|-o|${PELMORA_FIGURES_WORK}/touching.Fig" STATUS 0
    CONTENT "{\"ranges\": [{\"lower\": 35, \"upper\": 110, \"color\": \"#FF0000\", \"width\": 2}, {\"lower\": 10, \"upper\": 35, \"color\": \"#FF0000\", \"width\": 1}], ${good_dc}}"
    OUTPUT ${PELMORA_FIGURES_WORK}/touching.Fig)
pelmora_tool_test(tool_colors_from_json_usage ARGS "colors|--from-json|x.json" STATUS 2
    STDERR "^pelmora: colors: --from-json needs IN.json and -o OUT.Fig")

# pelmora render, when the tool has it. The pictures' pixels are read back by a small checker;
# colours are COLORREFs, 0x00BBGGRR.
if(TARGET PelmoraQt)
    set(fig ${PROJECT_SOURCE_DIR}/examples/Pelmora.Fig)
    set(out ${PELMORA_FIGURES_WORK})
    set(check $<TARGET_FILE:pelmora_image_check>)
    # The sheet of all figures; its size follows the labels' font.
    pelmora_tool_test(tool_render_sheet ARGS "render|${example}|-o|${out}/sheet.png" STATUS 0
        OUTPUT ${out}/sheet.png CHECK "${check}|${out}/sheet.png|any|0,0=0xFFFFFF")
    # Code 1 at one pixel per unit: its rectangle of 41 pixels with 4 around, origin at 24,24;
    # the lead from 0,-20 down to the box at -6,-8, which is filled white.
    pelmora_tool_test(tool_render_one ARGS "render|${example}|--code|1|-o|${out}/one.png" STATUS 0
        CHECK "${check}|${out}/one.png|49x49|0,0=0xFFFFFF|24,4=0x000000|18,16=0x000000|24,20=0xFFFFFF")
    # Code 2 half turned, in red, twice the size: its blade now runs down to the right, through
    # the pixel 57,46, where the unturned blade is on the left.
    pelmora_tool_test(tool_render_turned ARGS
        "render|${example}|--code|2|--turn|1|--scale|2|--color|0x0000FF|-o|${out}/turned.png"
        STATUS 0
        CHECK "${check}|${out}/turned.png|98x98|57,46=0x0000FF|48,28=0x0000FF|10,46=0xFFFFFF")
    pelmora_tool_test(tool_render_angle ARGS
        "render|${example}|--code|2|--angle|3.14159265|--scale|2|--group-colors|0x0000FF,0x00FF00|--background|0x202020|-o|${out}/angle.png"
        STATUS 0 CHECK "${check}|${out}/angle.png|98x98|57,46=0x0000FF|0,0=0x202020")
    # The busbar of code 500 in the colour that the voltage-colour file gives 110 kV; a voltage
    # that no range covers asks (the console answers No) and gets the default colour.
    pelmora_tool_test(tool_render_kv ARGS
        "render|${example}|--code|500|--kv|110|--voltage-colors|${fig}|-o|${out}/kv.png" STATUS 0
        CHECK "${check}|${out}/kv.png|49x17|10,8=0x6000C0|10,7=0x6000C0|10,9=0xFFFFFF")
    pelmora_tool_test(tool_render_kv_missing ARGS
        "render|${example}|--code|500|--kv|12345|--voltage-colors|${fig}|-o|${out}/kv2.png"
        STATUS 0 STDERR "12345"
        CHECK "${check}|${out}/kv2.png|49x17|10,8=0xA0A0A0")
    pelmora_tool_test(tool_render_svg ARGS "render|${example}|--code|7|--scale|3|-o|${out}/node.svg"
        STATUS 0 OUTPUT ${out}/node.svg CHECK "${check}|${out}/node.svg|51x51|25,25=0x000000")
    pelmora_tool_test(tool_render_pdf ARGS "render|${example}|--smooth|-o|${out}/sheet.pdf" STATUS 0
        OUTPUT ${out}/sheet.pdf OUTPUT_MATCHES "^%PDF-")

    pelmora_tool_test(tool_render_missing_file ARGS "render|@FILE@|-o|${out}/x.png" STATUS 1
        STDERR "^pelmora: [^\n]*tool_render_missing_file.TXT: cannot load it as a symbol file: \"无法打开文件")
    pelmora_tool_test(tool_render_unknown_code ARGS "render|${example}|--code|999|-o|${out}/x.png"
        STATUS 1 STDERR "no figure with code 999")
    pelmora_tool_test(tool_render_missing_colors ARGS
        "render|${example}|--kv|110|--voltage-colors|${out}/none.Fig|-o|${out}/x.png" STATUS 1
        STDERR "^pelmora: [^\n]*none.Fig: cannot read it as a voltage-colour file: \"")
    foreach(bad "--scale|0" "--size|0x10" "--at|1" "--color|red" "--angle|x" "--turn|1|--angle|1"
                "--color|1|--kv|2" "--bogus|1" "--code" "--turn|4" "--turn|-1"
                "--color|#FF00" "--background|clear" "--format|svg")
        string(MAKE_C_IDENTIFIER "${bad}" id)
        pelmora_tool_test(tool_render_bad${id} ARGS "render|${example}|--code|1|-o|${out}/x.png|${bad}"
            STATUS 2 STDERR "^pelmora: render: [^\n]*\n\\(pelmora help render for its usage\\)\n$")
    endforeach()
    pelmora_tool_test(tool_render_bad_extension ARGS "render|${example}|-o|${out}/x.bmp" STATUS 2
        STDERR "must end in .png, .svg or .pdf")
    pelmora_tool_test(tool_render_usage ARGS "render" STATUS 2 STDERR "usage: pelmora render FILE")
    # Colours as colors prints them, a transparent background, the picture on standard output,
    # and nothing from Qt on stderr when the environment names no runtime folder.
    pelmora_tool_test(tool_render_hash_color ARGS
        "render|${example}|--code|500|--color|#C00060|-o|${out}/hash.png" STATUS 0
        CHECK "${check}|${out}/hash.png|49x17|10,8=0x6000C0")
    pelmora_tool_test(tool_render_transparent ARGS
        "render|${example}|--code|1|--background|transparent|-o|${out}/clear.png" STATUS 0
        CHECK "${CMAKE_COMMAND}|-DPNG=${out}/clear.png|-P|${CMAKE_CURRENT_LIST_DIR}/PngAlpha.cmake")
    pelmora_tool_test(tool_render_stdout ARGS "render|${example}|--code|7|-o|-|--format|svg"
        STATUS 0 STDOUT "^<\\?xml.*</svg>")
    pelmora_tool_test(tool_render_quiet ARGS "render|${example}|--code|1|-o|${out}/quiet.png"
        STATUS 0 STDERR "^$")
    pelmora_tool_test(tool_render_utf8_symbols ARGS "render|@FILE@|-o|${out}/utf8.png" STATUS 0
        CONTENT "BEGIN 断路器 1 0 0 0 -20 -20 20 20 0\nLINE 0 1 0 0 5 5\nEND\n"
        STDERR "looks like UTF-8 text; symbol files are GBK")

    # pelmora diagram on the example: the 500 kV bus (canvas y 200, 44 below the title band)
    # in the table's 500 kV colour, ten pixels wide; the legend, from the highest voltage down:
    # the 500 kV swatch second, the 220 kV swatch fourth.
    set(dia ${PROJECT_SOURCE_DIR}/examples/substation.dia)
    pelmora_tool_test(tool_diagram_png ARGS "diagram|${dia}|-o|${out}/diagram.png" STATUS 0
        CHECK "${check}|${out}/diagram.png|1666x984|600,244=0x1040E0|600,239=0x1040E0|600,248=0x1040E0|600,250=0xFFFFFF|1436,157=0xB02C60|1436,113=0x1040E0")
    pelmora_tool_test(tool_diagram_svg ARGS "diagram|${dia}|-o|${out}/diagram.svg" STATUS 0
        OUTPUT ${out}/diagram.svg OUTPUT_MATCHES "^<\\?xml" CHECK "${check}|${out}/diagram.svg|1666x984|600,244=0x1040E0")
    pelmora_tool_test(tool_diagram_pdf ARGS "diagram|${dia}|-o|${out}/diagram.pdf" STATUS 0
        OUTPUT ${out}/diagram.pdf OUTPUT_MATCHES "^%PDF-")
    # Print style: the 500 kV bus in black where the colour picture has the table's red; in the
    # legend the 220 kV row (the fourth) shows its pattern, and no swatch.
    pelmora_tool_test(tool_diagram_print ARGS "diagram|${dia}|--style|print|-o|${out}/print.png" STATUS 0
        CHECK "${check}|${out}/print.png|1666x984|600,244=0x000000|600,250=0xFFFFFF|1436,151=0xFFFFFF|1436,157=0x000000")
    pelmora_tool_test(tool_render_print ARGS "render|${example}|--code|500|--style|print|-o|${out}/print1.png"
        STATUS 0 CHECK "${check}|${out}/print1.png|49x17|10,8=0x000000|0,0=0xFFFFFF")
    pelmora_tool_test(tool_render_print_and_color ARGS
        "render|${example}|--code|500|--style|print|--color|0x0000FF|-o|${out}/x.png" STATUS 2
        STDERR "--style print draws black on white")
    pelmora_tool_test(tool_diagram_print_and_background ARGS
        "diagram|${dia}|--style|print|--background|0x101010|-o|${out}/x.png" STATUS 2
        STDERR "--style print paints on white")
    pelmora_tool_test(tool_diagram_bad_style ARGS "diagram|${dia}|--style|grey|-o|${out}/x.png" STATUS 2
        STDERR "--style takes color or print, not 'grey'")
    # Pages: each size and orientation in points, with the diagram's title; the same page for
    # the symbol sheet.
    foreach(page "A4|595 x 842 pts \\(A4\\)" "A4-landscape|842 x 595 pts \\(A4\\)"
                 "A3|842 x 1191 pts \\(A3\\)" "a3-Landscape|1191 x 842 pts \\(A3\\)"
                 "A2|1191 x 1684 pts \\(A2\\)" "A2-portrait|1191 x 1684 pts \\(A2\\)")
        string(REPLACE "|" ";" page "${page}")
        list(GET page 0 name)
        list(GET page 1 size)
        pelmora_tool_test(tool_diagram_page_${name} ARGS "diagram|${dia}|--page|${name}|-o|${out}/page-${name}.pdf"
            STATUS 0 OUTPUT ${out}/page-${name}.pdf
            CHECK "${CMAKE_COMMAND}|-DPDF=${out}/page-${name}.pdf|-DPAGES=1|-DSIZE=${size}|-DTITLE=500kV|-P|${CMAKE_CURRENT_LIST_DIR}/PdfPage.cmake")
    endforeach()
    pelmora_tool_test(tool_render_page ARGS "render|${example}|--page|A3-landscape|-o|${out}/sheet-page.pdf"
        STATUS 0 OUTPUT ${out}/sheet-page.pdf
        CHECK "${CMAKE_COMMAND}|-DPDF=${out}/sheet-page.pdf|-DPAGES=1|-DSIZE=1191 x 842 pts|-P|${CMAKE_CURRENT_LIST_DIR}/PdfPage.cmake")
    # --dpi keeps GDI's pixels, each 3 by 3 at 288 dots per inch; --crop leaves only the ink:
    # code 1 drawn is its box 12 pixels wide and its lead 40 high, the lead at the top.
    pelmora_tool_test(tool_render_one_96 ARGS "render|${example}|--code|1|-o|${out}/one96.png" STATUS 0)
    pelmora_tool_test(tool_render_dpi ARGS "render|${example}|--code|1|--dpi|288|-o|${out}/one288.png"
        STATUS 0 CHECK "${check}|${out}/one288.png|blocks:3:${out}/one96.png")
    set_tests_properties(tool_render_dpi PROPERTIES DEPENDS tool_render_one_96)
    pelmora_tool_test(tool_render_crop ARGS "render|${example}|--code|1|--crop|-o|${out}/crop.png"
        STATUS 0 CHECK "${check}|${out}/crop.png|12x40|6,0=0x000000|0,0=0xFFFFFF")
    pelmora_tool_test(tool_diagram_crop_svg ARGS "diagram|${dia}|--crop|-o|${out}/crop.svg" STATUS 0
        OUTPUT ${out}/crop.svg OUTPUT_MATCHES "^<\\?xml")
    foreach(bad "--page|A5" "--page|A4-sideways" "--dpi|100" "--dpi|10" "--date|2024-1-1"
                "--date|2024-01-01" "--crop|--dpi|192|--page|A4")
        string(MAKE_C_IDENTIFIER "${bad}" id)
        pelmora_tool_test(tool_diagram_bad${id} ARGS "diagram|${dia}|-o|${out}/x.png|${bad}"
            STATUS 2 STDERR "^pelmora: diagram: ")
    endforeach()
    pelmora_tool_test(tool_diagram_page_png ARGS "diagram|${dia}|--page|A4|-o|${out}/x.png" STATUS 2
        STDERR "--page goes with a PDF")
    # The catalogue: one picture per figure, named by code and name, the name made safe; the
    # contact sheet's pages.
    file(MAKE_DIRECTORY ${out}/catalogue ${out}/catalogue-unsafe)
    pelmora_tool_test(tool_render_all ARGS "render|--all|${example}|-o|${out}/catalogue/"
        STATUS 0 OUTPUT ${out}/catalogue/503-母线_450-1200kV.png
        CHECK "${check}|${out}/catalogue/1-断路器.png|49x49|24,4=0x000000|24,20=0xFFFFFF")
    pelmora_tool_test(tool_render_all_unsafe_name ARGS "render|--all|@FILE@|-o|${out}/catalogue-unsafe|--format|svg"
        CONTENT "BEGIN ../x 1 0 0 0 -20 -20 20 20 0\nLINE 0 1 0 0 5 5\nEND\n"
        STATUS 0 OUTPUT ${out}/catalogue-unsafe/1-.._x.svg ABSENT ${out}/x.svg)
    pelmora_tool_test(tool_render_all_not_a_folder ARGS "render|--all|${example}|-o|${out}/no-such-folder"
        STATUS 2 STDERR "--all writes into a folder; '[^']*no-such-folder' is not one")
    pelmora_tool_test(tool_render_all_and_code ARGS "render|--all|${example}|--code|1|-o|${out}"
        STATUS 2 STDERR "--all and --code exclude each other")
    pelmora_tool_test(tool_render_contact_sheet ARGS "render|${example}|--contact-sheet|${out}/contact.pdf"
        STATUS 0 OUTPUT ${out}/contact.pdf
        CHECK "${CMAKE_COMMAND}|-DPDF=${out}/contact.pdf|-DPAGES=3|-DSIZE=595 x 842 pts|-P|${CMAKE_CURRENT_LIST_DIR}/PdfPage.cmake")
    pelmora_tool_test(tool_render_contact_sheet_a3 ARGS
        "render|${example}|--contact-sheet|${out}/contact-a3.pdf|--page|A3-landscape|--date|2024-05-01"
        STATUS 0 OUTPUT ${out}/contact-a3.pdf
        CHECK "${CMAKE_COMMAND}|-DPDF=${out}/contact-a3.pdf|-DPAGES=4|-DSIZE=1191 x 842 pts|-P|${CMAKE_CURRENT_LIST_DIR}/PdfPage.cmake")
    # A damaged diagram: its line on stderr, status 1, no picture at all.
    pelmora_tool_test(tool_diagram_damaged SUFFIX .dia
        ARGS "diagram|@FILE@|--figures|${example}|--voltage-colors|${fig}|-o|${out}/damaged.png"
        CONTENT "size 100 100\nelement A plant=0 at=5,5 kv=110\nline A.7 1,1 kv=110\n" STATUS 1
        STDERR "tool_diagram_damaged.dia:3: element 'A' has 2 focus point\\(s\\); no point 7"
        ABSENT ${out}/damaged.png)
    pelmora_tool_test(tool_diagram_bad_statement SUFFIX .dia
        ARGS "diagram|@FILE@|-o|${out}/bad.svg" CONTENT "size 100 100\n\nwire A B\n" STATUS 1
        STDERR "tool_diagram_bad_statement.dia:3: unknown statement 'wire'" ABSENT ${out}/bad.svg)
    # Symbols the diagram names and that are not there: the named file fails as itself, whatever
    # symbol library this machine has installed.
    pelmora_tool_test(tool_diagram_missing_symbols SUFFIX .dia
        ARGS "diagram|@FILE@|--voltage-colors|${fig}|-o|${out}/nosym.png"
        CONTENT "size 10 10\nfigures no-such-symbols.TXT\n"
        STATUS 1 STDERR "^pelmora: [^\n]*no-such-symbols.TXT: cannot load it as a symbol file"
        ABSENT ${out}/nosym.png)
    # A voltage no range covers: the console's question once, however many elements have it.
    pelmora_tool_test(tool_diagram_missing_voltage SUFFIX .dia
        ARGS "diagram|@FILE@|--figures|${example}|--voltage-colors|${fig}|-o|${out}/missing.png"
        CONTENT "size 100 60\nelement A plant=0 at=20,30 kv=13.8\nelement B plant=0 at=60,30 kv=13.8\n"
        STATUS 0 STDERR "^pelmora: [^\n]*Pelmora.Fig: no range covers 13.8 kV; drawn in the default colour: \"电压等级 \\(13\\.8kV\\) 不存在，您想输入它吗？\"\n$"
        OUTPUT ${out}/missing.png)
    pelmora_tool_test(tool_diagram_usage ARGS "diagram|${dia}" STATUS 2 STDERR "no picture given")
    # Diagrams that are not regular files: refused at once, no picture.
    pelmora_tool_test(tool_diagram_fifo SUFFIX .dia FIFO ON ARGS "diagram|@FILE@|-o|${out}/fifo.png"
        STATUS 1 STDERR "fifo.dia: cannot open the file: 这不是普通文件" ABSENT ${out}/fifo.png)
    foreach(input "/dev/zero" "${out}")
        string(MAKE_C_IDENTIFIER "${input}" id)
        pelmora_tool_test(tool_diagram_input${id} ARGS "diagram|${input}|-o|${out}/input.png"
            STATUS 1 STDERR "cannot open the file: 这(不是普通文件|是一个目录)" ABSENT ${out}/input.png)
    endforeach()
    # A picture whose name is a FIFO is refused and the FIFO stays.
    pelmora_tool_test(tool_diagram_picture_fifo SUFFIX .png FIFO ON ARGS "diagram|${dia}|-o|@FILE@"
        STATUS 1 STDERR "^pelmora: [^\n]*picture_fifo.png: cannot write it: not a regular file"
        CHECK "test|-p|${PELMORA_FIGURES_WORK}/tool_diagram_picture_fifo.png")

    get_property(tests DIRECTORY PROPERTY TESTS)
    list(FILTER tests INCLUDE REGEX "^tool_(render|diagram)")
    # The suppressions list stays off stderr, which some tests read whole.
    set_tests_properties(${tests} PROPERTIES ENVIRONMENT
        "QT_QPA_PLATFORM=offscreen;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/qt/lsan.supp:print_suppressions=0")
    set_tests_properties(tool_render_quiet PROPERTIES ENVIRONMENT_MODIFICATION "XDG_RUNTIME_DIR=unset:")
    # The title block's date, the same on every run.
    set_property(TEST ${tests} APPEND PROPERTY ENVIRONMENT SOURCE_DATE_EPOCH=1700000000)

    # A case or a diagram alone in its folder is drawn with the symbol library installed with
    # the tool.
    add_test(NAME tool_installed_symbols COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:pelmora>
        -DEXAMPLES=${PROJECT_SOURCE_DIR}/examples -DWORK=${CMAKE_CURRENT_BINARY_DIR}/tool-installed
        -DCONFIGURED=${CMAKE_INSTALL_FULL_DATADIR}/pelmora
        -P ${CMAKE_CURRENT_LIST_DIR}/InstalledSymbols.cmake)
    set_tests_properties(tool_installed_symbols PROPERTIES TIMEOUT 120 ENVIRONMENT
        "QT_QPA_PLATFORM=offscreen;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/qt/lsan.supp:print_suppressions=0")
endif()

# pelmora figures --check: what the reader would repair or drop, line by line.
# pelmora colors --check: what a voltage table holds that the dialogs refuse or set right.
set(tool_dir ${PROJECT_SOURCE_DIR}/tools/pelmora)
add_executable(pelmora_tool_tests ${CMAKE_CURRENT_LIST_DIR}/FigureCheckTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PaletteCheckTest.cpp ${CMAKE_CURRENT_LIST_DIR}/TableCheckTest.cpp
    ${tool_dir}/FigureCheck.cpp ${tool_dir}/Common.cpp ${tool_dir}/PaletteCheck.cpp
    ${tool_dir}/ColorsCommand.cpp ${tool_dir}/JsonReader.cpp ${tool_dir}/TableCheck.cpp)
target_link_libraries(pelmora_tool_tests PRIVATE PelmoraObjects GTest::gtest GTest::gtest_main)
target_include_directories(pelmora_tool_tests PRIVATE ${PROJECT_SOURCE_DIR}/tools/pelmora
    ${PROJECT_SOURCE_DIR}/include)
gtest_discover_tests(pelmora_tool_tests DISCOVERY_TIMEOUT 60)
pelmora_tool_test(tool_figures_check_clean ARGS "figures|--check|${example}" STATUS 0
    STDOUT "Figure.TXT: 0 finding\\(s\\)\n$")
pelmora_tool_test(tool_figures_check_findings ARGS "figures|--check|@FILE@" STATUS 1
    CONTENT "BEGIN T 40 0 0 0 -6 -14 6 10 2 0,-14\nLINE 0 1\n"
    STDOUT ":1: BEGIN promises 2 focus point\\(s\\), the line holds 1.*:1: the definition of T \\(code 40\\) has no END.*:2: LINE has 2 of its 6 values.*: 3 finding\\(s\\)\n$")
pelmora_tool_test(tool_figures_check_device ARGS "figures|--check|/dev/zero" STATUS 1
    STDERR "^pelmora: /dev/zero: cannot read it: \"")
pelmora_tool_test(tool_figures_check_usage ARGS "figures|--check" STATUS 2
    STDERR "^pelmora: figures: --check takes one symbol file")
