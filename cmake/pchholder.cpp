// Empty: a precompiled-header holder (VeltrixPrecompiledHeaders.cmake) compiles only its headers.
