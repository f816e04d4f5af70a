# Included from zenkrn/CMakeLists.txt. The blend kernels use SSE2, which every
# machine that runs the 32-bit build has; the i686 default has no SSE at all,
# so the flag goes on this one file (the rest of the library stays plain).
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(i[3-6]86|x86|X86)$")
  set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/blend_fast.cpp PROPERTIES COMPILE_OPTIONS "-msse2")
endif()
