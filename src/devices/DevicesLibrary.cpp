// Keeps the device library a real archive while its folders fill up.
namespace velyra {
int devicesLibraryAnchor = 0;
}
