# Writes the importer tests' synthetic image to IMAGE with the image tool TOOL, and to OUT
# the source of an identity test that admits that image: identity.cpp given the image's
# digest under the build's key. Run by the build for vorlanth-synthetic.
execute_process(COMMAND "${TOOL}" "${IMAGE}" OUTPUT_VARIABLE digest RESULT_VARIABLE status
                OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT status EQUAL 0 OR NOT digest MATCHES "^[0-9a-f]+$")
  message(FATAL_ERROR "${TOOL} gave no digest (status ${status}): ${digest}")
endif()
file(WRITE "${OUT}.new"
     "// Made by the build (cmake/synthetic_identity.cmake): the identity test with the digest of\n"
     "// the importer tests' synthetic image, for vorlanth-synthetic.\n"
     "#define VORLANTH_ROM_DIGEST \"${digest}\"\n"
     "#include \"import/identity.cpp\"\n")
file(RENAME "${OUT}.new" "${OUT}")
