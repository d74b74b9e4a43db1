// The process's command line as main() received it, kept for the toolkit,
// which wants argc and argv for the life of the application object.
#ifndef GLYPHMERE_PLATFORM_PROCESS_H
#define GLYPHMERE_PLATFORM_PROCESS_H

namespace glyphmere {

void SetProcessArguments(int argc, char** argv);
int& ProcessArgc();
char** ProcessArgv();

}  // namespace glyphmere

#endif  // GLYPHMERE_PLATFORM_PROCESS_H
