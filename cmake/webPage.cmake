# Gives an executable what it needs to run as a web page: the browser window's JavaScript,
# the link settings, and <target>.html beside its .js and .wasm, from our own page. The page
# is not emcc's: its HTML step fails at -O2 in the Emscripten that Debian 12 ships.
set(SPRINGCHAIN_TOOLKIT_DIR ${CMAKE_CURRENT_LIST_DIR}/../toolkit/web)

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
  configure_file(${SPRINGCHAIN_TOOLKIT_DIR}/webPage.html.in ${folder}/${target}.html @ONLY)
endfunction()
