# The language pack store: loading, switching, tip lookup, the shipped pack.
foreach(test tst_languagepack tst_languagepackswitch tst_languagepacktips)
  veltrix_add_test(NAME ${test}
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/${test}.cpp ${CMAKE_CURRENT_LIST_DIR}/languagepacktestsupport.h
    LIBS veltrix_i18n)
endforeach()
