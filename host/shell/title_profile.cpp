#include "host/shell/title_profile.h"

namespace shell {

TitleProfile& Profile() {
  static TitleProfile* profile = new TitleProfile;  // never destroyed: hooks run until exit
  return *profile;
}

}  // namespace shell
