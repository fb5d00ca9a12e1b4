# The layering the build holds: the libraries below the window (the planning, the
# import, the planner, the preview's painter, the stitching and the command line) use
# no Qt Widgets, so the command line needs no widget and no display.

set(ZORVANE_NO_WIDGETS_INCLUDE ${CMAKE_CURRENT_LIST_DIR}/no_widgets)

# A widget header included by one of the target's sources, directly or through any
# header, fails its compilation.
function(zorvane_without_widgets target)
  target_include_directories(${target} BEFORE PRIVATE ${ZORVANE_NO_WIDGETS_INCLUDE})
  set_property(GLOBAL APPEND PROPERTY ZORVANE_WIDGETLESS_TARGETS ${target})
endfunction()

# The targets a target links, through every target of this project: imported targets
# are the ends of the walk (Qt 5's own Svg library links Widgets for its widget class;
# what this project links is the question).
function(_zorvane_link_closure target out)
  set(seen "")
  set(todo ${target})
  while(todo)
    list(POP_FRONT todo current)
    if(current IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${current})
    if(NOT TARGET ${current})
      continue()
    endif()
    get_target_property(imported ${current} IMPORTED)
    if(imported)
      continue()
    endif()
    get_target_property(aliased ${current} ALIASED_TARGET)
    if(aliased)
      list(APPEND todo ${aliased})
      continue()
    endif()
    foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(links ${current} ${property})
      if(links)
        foreach(link ${links})
          # $<LINK_ONLY:x> and the like: the target inside.
          string(REGEX REPLACE "^\\$<[A-Z_]+:(.*)>$" "\\1" link "${link}")
          list(APPEND todo ${link})
        endforeach()
      endif()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# Fails the configuration when a library below the window links Qt Widgets through
# any path of this project's targets.
function(zorvane_check_layers)
  get_property(targets GLOBAL PROPERTY ZORVANE_WIDGETLESS_TARGETS)
  foreach(target ${targets})
    _zorvane_link_closure(${target} closure)
    foreach(linked ${closure})
      set(name ${linked})
      if(TARGET ${linked})
        get_target_property(aliased ${linked} ALIASED_TARGET)
        if(aliased)
          set(name ${aliased})
        endif()
      endif()
      if(name MATCHES "^Qt[0-9]*::[A-Za-z]*Widgets$")
        message(FATAL_ERROR "${target} links ${linked}: the libraries below the window hold no widgets "
                            "(widgets belong in app/ or preview/widget/)")
      endif()
    endforeach()
  endforeach()
endfunction()
