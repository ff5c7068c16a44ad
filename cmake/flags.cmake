# Flags shared by every target, and the stricter set for code that ships.
add_compile_options(-Wall -Wextra -Werror)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "i.86|x86" OR CMAKE_C_FLAGS MATCHES "-m32" OR WIN32)
  # x87 code keeps extra precision in registers; the vector maths must round
  # every step to single precision.
  add_compile_options(-msse2 -mfpmath=sse)
endif()

if(EMBERLINE_SANITIZE)
  # The plug-in is built without RTTI, which the vptr check needs.
  add_compile_options(-fsanitize=address,undefined -fno-sanitize=vptr -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# Code that goes into the plug-in: no exceptions, no RTTI, no thread-safe
# statics, so the library needs nothing from the C++ runtime.
set(EMBERLINE_SHIPPED_FLAGS
  -fno-exceptions -fno-rtti -fno-threadsafe-statics -fno-stack-protector
  -fvisibility=hidden -fvisibility-inlines-hidden -U_FORTIFY_SOURCE)
