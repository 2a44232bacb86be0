# AddressSanitizer and UndefinedBehaviorSanitizer over everything built (scripts/test.sh): the
# first error stops the program that met it. -O1 keeps the checks meaningful and the build quick;
# line tables (-g1) are all a report's stack needs.
add_compile_options(-O1 -g1 -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
add_link_options(-fsanitize=address,undefined)
