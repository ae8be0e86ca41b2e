/* The start-up floor: a C program that starts and exits at once. */
int main(void) { return 0; }
