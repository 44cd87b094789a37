// Counted strings: one length byte followed by up to 255 characters, as the
// host's menu titles and number texts are, and the in-place conversions
// between them and zero-terminated texts.
#pragma once

// Turns a zero-terminated text into a counted string (length byte, then the
// characters) in place. Returns text, or null when it holds more than 255
// characters, in which case it is left unchanged.
unsigned char* MakeCountedString(char* text);

// Turns a counted string into a zero-terminated text in place; the buffer
// needs room for the length + 1 bytes. Returns text.
char* MakeZeroTerminated(unsigned char* text);
