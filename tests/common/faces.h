// The program's state set up as WinMain would have it, for tests that run
// the dialog or the painter without starting the program: FreeType, the six
// faces of the font set and the character list from the resources.
#ifndef GLYPHMERE_TESTS_COMMON_FACES_H
#define GLYPHMERE_TESTS_COMMON_FACES_H

namespace test_faces {

// Starts FreeType, opens the six faces (files indexed [source][bold]) into
// the program's globals, loads the character list and puts the current
// character at 0. False if FreeType cannot start or a face cannot be opened.
bool OpenFaces(const char* const files[3][2]);
// Ends FreeType, which closes the faces.
void CloseFaces();

}  // namespace test_faces

#endif  // GLYPHMERE_TESTS_COMMON_FACES_H
