# Read by ctest in the browser build: tests that need what node has not, labelled with the reason
# (scripts/web --test prints them and runs the rest with `ctest -LE web-skip`).
set(MT_WEB_SKIPS)
foreach(entry IN LISTS MT_WEB_SKIPS)
endforeach()
