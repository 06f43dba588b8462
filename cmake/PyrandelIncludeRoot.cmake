# pyrandel_include_root(VAR NAME DIR): makes a folder in the build tree whose one entry, NAME, links to DIR, and
# stores the folder in VAR. On a target's include path it makes "NAME/X.h" resolve to DIR/X.h and nothing else
# of the source tree resolve, unlike the source tree's top folder, which would also open host/ to the module.
function(pyrandel_include_root var name dir)
  set(root ${CMAKE_BINARY_DIR}/include-roots/${name})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${dir} ${root}/${name} SYMBOLIC)
  set(${var} ${root} PARENT_SCOPE)
endfunction()
