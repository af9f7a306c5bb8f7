# Gives an executable what it needs to run as a web page: the browser window's JavaScript,
# the link settings, and two pages from our own template: <target>.html, served beside its .js
# and .wasm, and <target>-<version>.html, which holds both and runs from a file:// URL too
# (target <target>-page). The pages are not emcc's: its HTML step fails at -O2 in the
# Emscripten that Debian 12 ships. The one-file page is put together here rather than by emcc's
# SINGLE_FILE, so that both pages run the same .js and .wasm, loaded by the same code.
set(SPRINGCHAIN_TOOLKIT_DIR ${CMAKE_CURRENT_LIST_DIR}/../toolkit/web)
set(SPRINGCHAIN_ONE_FILE_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/onePage.mjs)
find_program(NODE_EXECUTABLE node)
if(NOT NODE_EXECUTABLE)
  message(FATAL_ERROR "The one-file page is put together by node (Debian: nodejs), which Emscripten needs too")
endif()

# The project's icon as the pages' own, inline: no request for /favicon.ico.
set(iconFile ${CMAKE_CURRENT_LIST_DIR}/../data/icons/springchain.svg)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${iconFile})
file(READ ${iconFile} icon)
string(REGEX REPLACE "<[?!][^>]*>" "" icon "${icon}")
string(REGEX REPLACE "[ \t\r\n]+" " " icon "${icon}")
string(STRIP "${icon}" icon)
foreach(pair "%;%25" "#;%23" "\";'" "<;%3C" ">;%3E")
  list(GET pair 0 from)
  list(GET pair 1 to)
  string(REPLACE "${from}" "${to}" icon "${icon}")
endforeach()
set(SPRINGCHAIN_WEB_ICON "data:image/svg+xml,${icon}")

function(springchain_web_page target)
  set_target_properties(${target} PROPERTIES SUFFIX ".js")
  # Debian keeps the JavaScript optimizer's acorn in /usr/share/nodejs, where only Debian's own
  # node looks; a node installed otherwise must be told.
  if(EXISTS /usr/share/nodejs/acorn)
    set_target_properties(${target} PROPERTIES
      CXX_LINKER_LAUNCHER "${CMAKE_COMMAND};-E;env;NODE_PATH=/usr/share/nodejs")
  endif()
  target_link_options(${target} PRIVATE
    --js-library ${SPRINGCHAIN_TOOLKIT_DIR}/webWindow.js
    -sENVIRONMENT=web
    -sFILESYSTEM=0
    -sMIN_WEBGL_VERSION=1
    -sMAX_WEBGL_VERSION=1
    "-sEXPORTED_RUNTIME_METHODS=[]")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${SPRINGCHAIN_TOOLKIT_DIR}/webWindow.js)
  set(WEB_PAGE_NAME ${target})
  get_target_property(folder ${target} RUNTIME_OUTPUT_DIRECTORY)
  if(NOT folder)
    set(folder ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  set(WEB_PAGE_ICON ${SPRINGCHAIN_WEB_ICON})
  set(WEB_PAGE_ONE_FILE false)
  set(WEB_PAGE_PROGRAM "")
  configure_file(${SPRINGCHAIN_TOOLKIT_DIR}/webPage.html.in ${folder}/${target}.html @ONLY)

  # The one-file page: the same with the program in it, where onePage.mjs puts the .wasm (as
  # base64) and the .js.
  set(WEB_PAGE_ONE_FILE true)
  set(WEB_PAGE_PROGRAM "<script type=\"application/wasm;base64\" id=\"wasm\">@WASM@</script>\n<script>@JS@</script>")
  set(template ${CMAKE_CURRENT_BINARY_DIR}/${target}-page.html.in)
  configure_file(${SPRINGCHAIN_TOOLKIT_DIR}/webPage.html.in ${template} @ONLY)
  set(page ${folder}/${target}-${PROJECT_VERSION}.html)
  add_custom_command(OUTPUT ${page}
    COMMAND ${NODE_EXECUTABLE} ${SPRINGCHAIN_ONE_FILE_SCRIPT} ${template} $<TARGET_FILE:${target}>
            ${folder}/${target}.wasm ${page}
    DEPENDS ${target} $<TARGET_FILE:${target}> ${template} ${SPRINGCHAIN_ONE_FILE_SCRIPT}
    COMMENT "Putting ${target}'s page into one file, ${target}-${PROJECT_VERSION}.html"
    VERBATIM)
  add_custom_target(${target}-page ALL DEPENDS ${page})
endfunction()
