# Saving the card in other formats, the animated card, and the window's clipboard, drop,
# keyboard, notice and hint.
namecard_add_test(test_card_formats SOURCES test_card_formats.cpp
                  LIBS namecard_test_main namecard_gif)
namecard_add_test(test_window_features SOURCES test_window_features.cpp
                  LIBS namecard_window_test_main Qt6::Test)
