// Placeholder until the host's entry lands.
int main() { return 1; }
