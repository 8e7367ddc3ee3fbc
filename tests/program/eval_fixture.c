/* Globals of every kind the expression tests read and write; built with gcc -m32 and
   DWARF 2, its data at 0x20000. */
struct point { short x; int y; };
struct flags { unsigned a : 3; unsigned b : 5; int c : 6; unsigned char d; };
enum color { RED, GREEN = 5, BLUE };
struct node { int value; struct node *next; struct point pts[2]; };
typedef unsigned int uword;

int counter = 7;
unsigned int big = 0x80000001u;
uword total = 3;
short neg = -2;
unsigned char small = 200;
char letter = 'A';
int table[4] = {10, 20, 30, 40};
int grid[2][3] = {{1, 2, 3}, {4, 5, 6}};
struct point origin = {-1, 9};
struct flags fl = {5, 17, 9, 0x7f};
enum color hue = BLUE;
struct node second = {2, 0, {{3, 4}, {5, 6}}};
struct node first = {1, &second, {{7, 8}, {9, 10}}};
struct node *head = &first;
int *cursor = &table[1];
float ratio = 1.5f;
double scale = 2.0;
char *text = "ab";
char name[4] = "xy";
char newline = '\n';
short minus = -1;

int main(void) { return counter; }
