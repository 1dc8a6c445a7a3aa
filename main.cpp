// Program entry: the application object, the four windows in their order, the event loop.
int main() { return 0; }
