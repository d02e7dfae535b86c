// A program of somebody else's, built against the installed library.
#include <ZemCam/ZemCam.h>

#include <cstdio>

int main() {
    std::printf("%d.%d.%d %s\n", ZemCam::GetVersion(ZemCam::Major),
                ZemCam::GetVersion(ZemCam::Minor), ZemCam::GetVersion(ZemCam::Revision),
                ZemCam::ToString(ZemCam::AccessError));
    return 0;
}
