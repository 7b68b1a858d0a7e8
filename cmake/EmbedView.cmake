# Builds the view (ui/, TypeScript + Preact through esbuild) into the build
# tree and compiles its files into a target as Qt resources under ":/ui/".
set(LUMRA_UI_DIR ${PROJECT_SOURCE_DIR}/ui)
set(LUMRA_UI_DIST ${PROJECT_BINARY_DIR}/ui-dist)
set(LUMRA_UI_FILES index.html assets/app.js assets/app.css)

find_program(NPM_PROGRAM npm REQUIRED)
find_program(NODE_PROGRAM node REQUIRED)

file(GLOB_RECURSE LUMRA_UI_SOURCES CONFIGURE_DEPENDS
    ${LUMRA_UI_DIR}/src/*.ts ${LUMRA_UI_DIR}/src/*.tsx ${LUMRA_UI_DIR}/src/*.css
    ${PROJECT_SOURCE_DIR}/resources/i18n/*.json)

set(LUMRA_UI_OUTPUTS)
foreach(file ${LUMRA_UI_FILES})
    list(APPEND LUMRA_UI_OUTPUTS ${LUMRA_UI_DIST}/${file})
endforeach()

add_custom_command(
    OUTPUT ${LUMRA_UI_DIR}/node_modules/.package-lock.json
    COMMAND ${NPM_PROGRAM} ci --no-audit --no-fund --loglevel=error
    DEPENDS ${LUMRA_UI_DIR}/package.json ${LUMRA_UI_DIR}/package-lock.json
    WORKING_DIRECTORY ${LUMRA_UI_DIR}
    COMMENT "Installing the view's npm packages")

add_custom_command(
    OUTPUT ${LUMRA_UI_OUTPUTS}
    COMMAND ${LUMRA_UI_DIR}/node_modules/.bin/tsc --noEmit -p ${LUMRA_UI_DIR}
    COMMAND ${NODE_PROGRAM} ${LUMRA_UI_DIR}/build.mjs --out ${LUMRA_UI_DIST} $<$<CONFIG:Debug>:--dev>
    DEPENDS ${LUMRA_UI_SOURCES} ${LUMRA_UI_DIR}/build.mjs ${LUMRA_UI_DIR}/index.html
            ${LUMRA_UI_DIR}/node_modules/.package-lock.json
    WORKING_DIRECTORY ${LUMRA_UI_DIR}
    COMMENT "Type-checking and bundling the view")

add_custom_target(lumra_view_bundle DEPENDS ${LUMRA_UI_OUTPUTS})

function(lumra_embed_view target)
    add_dependencies(${target} lumra_view_bundle)
    qt_add_resources(${target} lumra_view
        PREFIX /ui
        BASE ${LUMRA_UI_DIST}
        FILES ${LUMRA_UI_OUTPUTS})
    # The generated file is one big array; a precompiled header only slows it.
    set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/.rcc/qrc_lumra_view.cpp
        PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()
